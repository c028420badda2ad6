#pragma once

// The canvas item of a transform: owns one Transform and turns the datasets of its upstream
// items into its own by executing it.

#include "graph/node.h"

class Transform;

class TransformNode : public Node
{
    Q_OBJECT

public:
    // Takes ownership of transform (not null); id -1 takes the next free id. The
    // transform's progress becomes the item's.
    TransformNode(int id, const QString &comment, Transform *transform);
    explicit TransformNode(Transform *transform);
    // Deletes the transform.
    ~TransformNode() override;

    int type() const override { return TransformItemType; }

    // --- Node ---------------------------------------------------------------------------
    // Same id and comment, empty alias, a clone of the transform (options, no messages), at
    // the same position; no dataset, status, messages or connections.
    Node *clone() override;
    void holdColumnsAsDocument(const Node &original) override;
    void takeResultsOf(const Node &other) override;
    QString label() const override;
    QString name() const override;
    QColor borderColor(bool active) const override;
    QColor boxColor(bool active) const override;
    QColor textColor(bool active) const override;
    // Options whose source was the connection's start item lose their source, then the
    // connection is detached as usual.
    void removeConnection(Connection *connection) override;
    bool isReadyToProcess() const override;
    bool passesOutputOnError() const override;
    int boxStyle() const override;
    int maxInputs() const override;
    int maxOutputs() const override;
    // Executes the transform on the upstream datasets (top to bottom) when not up to date
    // and every upstream item is; then hands on downstream when propagate is set.
    void process(bool propagate, bool releaseUpstreamData) override;
    // The item's own lines first, then the transform's.
    QStringList warnings() const override;
    QStringList info() const override;
    // Node's values followed by the value of every option in order.
    QVariantList stateValues() const override;
    QString description() const override;
    QString helpTopic() const override;
    bool isProcessingItem() const override;
    void resolvePendingOptions() override;
    void remapSourceIds(const QMap<int, int> &idMap) override;
    void markOwnOptionsNeedUpdating() override;
    QList<QPair<QString, QStringList>>
    columnsASaveLeavesOut(LeftOutColumns which = LeftOutColumns::All) const override;
    QList<PropertyRow> typeRows(bool brief, bool withOptions) override;
    QList<PropertyRow> propertyRows(bool toolTip) override;
    QString statusText() const override;
    // Re-binds every option's lost column references by remembered name; messages go to
    // the item's own lists.
    void reconnectColumns() override;

    // --- added virtual operations -------------------------------------------------------
    virtual int minInputs() const;
    // Gives the transform the upstream items (top to bottom); newConnection is true when a
    // connection into the item was just made.
    virtual void setUpstream(bool newConnection);

    // --- further operations --------------------------------------------------------------
    Transform *transform() const { return m_transform; }
    bool canCompareChanges() const;
    bool keepsVerifyMarks() const;
    // Options for which Parameter::isColumnRelated() holds.
    int columnOptionCount() const;
    // Lets the transform follow a new order of its inputs; true when it did.
    bool inputOrderChanged();

    // Between the two calls (a scene's run) the rows of every execution are added to the
    // setting "total_rows_processed" once, at the end, instead of one settings write per
    // item. Outside a run each execution adds its rows at once.
    static void holdRowTotals();
    static void releaseRowTotals();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void connectTransform();
    // Adds the warning about too few inputs, when there are.
    void checkInputCount(int inputCount);
    // Whether the inputs can be worked on: false (with the item's own warnings) when a run
    // without a window finds too few of them, or when a column option that was set names
    // no column the input still has.
    bool checkBeforeExecute(int inputCount);
    // Labels of the options whose document text is not resolved yet (their source item is
    // missing or has not passed on its rows, or a stop cut the resolve short).
    QStringList unresolvedOptionLabels() const;

    // A column choice lost while an option's document text was resolved (the text named
    // columns its input does not have): the columns as shown to the user, and the value and
    // source the option took. It stands as long as the option keeps both.
    struct LostColumns {
        QVariant value;
        const SourceItem *source = nullptr;
        QStringList columns;
    };

    static bool s_holdingRows;
    static quint64 s_heldRows;
    Transform *m_transform = nullptr;
    QHash<QString, LostColumns> m_lostColumns;
    // Warnings and information lines of the last resolve of each option's text since the last
    // run (possibly before it began, as the item above finished or the document was read), by
    // option name: they belong to the next run. A text read again replaces its lines.
    QHash<QString, QPair<QStringList, QStringList>> m_resolveMessages;
    // Their notices (OptionResolve::notices): warnings that fail no run.
    QHash<QString, QStringList> m_resolveNotices;
    // Warnings of the current processing that say an option cannot be honoured as written.
    int m_optionProblems = 0;
};
