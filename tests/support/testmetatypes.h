#pragma once

// The metatypes of the project's types that test data rows carry, declared once: a test
// includes this header instead of declaring them itself, so that test classes compiled in one
// unity batch never declare a type twice, nor after a batch-mate has used it (which does not
// compile with every compiler). Qt's containers of types Qt knows (QList<int>,
// QList<QStringList>, QList<double>, QMap<QString, QByteArray>, QList<QPair<QString, QString>>,
// and QList<ColumnIndex> as ColumnIndex is declared with its class) are metatypes without any
// declaration: they are declared nowhere.

#include "data/columncondition.h"
#include "data/compactcolumn.h"
#include "document/commandlinetext.h"
#include "input/schema.h"
#include "transform/records/replaceterm.h"

#include <QList>
#include <QMetaType>

#include <memory>

Q_DECLARE_METATYPE(std::shared_ptr<CompactColumn>)
Q_DECLARE_METATYPE(CommandLineTextOptions)
Q_DECLARE_METATYPE(Schema)
Q_DECLARE_METATYPE(QList<ReplaceTerm>)
Q_DECLARE_METATYPE(QList<ColumnCondition>)
