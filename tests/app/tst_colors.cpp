// Colour schemes: built-in values per scheme and role, the Custom scheme with its defaults
// and the clamping of stored values.

#include "app/colors.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "support/scratchsettings.h"

#include <QApplication>
#include <QtTest>

// Every test function declares its ScratchSettings before its Colors, so the Colors object is
// destroyed while the settings still exist. The functions with a _data partner run once per row
// and build both objects anew, so no row sees values stored by another.
class TestColors : public QObject
{
    Q_OBJECT

private slots:
    void builtInColor_data();
    void builtInColor();
    void customDefaultsFollowDesktop();
    void storedCustomValues_data();
    void storedCustomValues();
    void gradientAndThickness_data();
    void gradientAndThickness();
    void currentSchemeFromSettings();
};

void TestColors::builtInColor_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("expected"); // empty: the invalid colour

    // Schemes and roles are given as plain numbers, so these rows also notice when a scheme or
    // role is renumbered.
    QTest::newRow("quartzite selection") << 8 << 0 << "#f6a102";
    QTest::newRow("sapphire selection") << 10 << 0 << "#f6a102";
    QTest::newRow("modern selection unset") << 1 << 0 << "";
    // Roles 15 and -1 lie one step outside each end of the range 0 to 14 and must give the invalid
    // colour.
    QTest::newRow("vivid role 15") << 5 << 15 << "";
    QTest::newRow("vivid role -1") << 5 << -1 << "";
    QTest::newRow("modern background") << 1 << 1 << "#fbfbfb";
    QTest::newRow("original arrow") << 2 << 2 << "#141414";
    QTest::newRow("candy input border") << 3 << 4 << "#ff00ff";
    QTest::newRow("blues transform border") << 4 << 7 << "#55aaff";
    QTest::newRow("hotblack output border") << 6 << 10 << "#08a146";
    QTest::newRow("dark input box") << 7 << 3 << "#333336";
    // Black is a real value here and differs from an unset role: this row expects a valid #000000,
    // the unset rows an invalid colour.
    QTest::newRow("quartzite note text black") << 8 << 13 << "#000000";
    QTest::newRow("obsidian shadow black") << 9 << 14 << "#000000";
    QTest::newRow("modern shadow") << 1 << 14 << "#a0a0a0";
    QTest::newRow("candy shadow unset") << 3 << 14 << "";
    QTest::newRow("vivid shadow unset") << 5 << 14 << "";
    QTest::newRow("hotblack shadow unset") << 6 << 14 << "";
    QTest::newRow("sapphire output text") << 10 << 11 << "#d2d2d2";
}

void TestColors::builtInColor()
{
    QFETCH(int, scheme);
    QFETCH(int, role);
    QFETCH(QString, expected);
    ScratchSettings scratch;
    Colors colors;
    const QColor c = colors.color(scheme, role);
    // An invalid QColor also reports the name "#000000", so comparing names could not tell an
    // unset role from black. The validity has to be checked instead.
    if (expected.isEmpty()) {
        QVERIFY(!c.isValid());
    } else {
        QCOMPARE(c.name(), expected);
        // name() gives only red, green and blue, so opacity needs a check of its own.
        QCOMPARE(c.alpha(), 255);
    }
}

void TestColors::customDefaultsFollowDesktop()
{
    ScratchSettings scratch;
    Colors colors;
    // Nothing stored: the Custom colours are those of the desktop's default scheme.
    const int fallback = defaultColorScheme(windowsDarkModeOn());
    // Roles the fallback scheme leaves unset are covered too: both sides must then be invalid.
    for (int role = 0; role <= RoleShadow; ++role)
        QCOMPARE(colors.color(SchemeCustom, role), Colors::builtInColor(fallback, role));
    // Any scheme outside 1 to 10 reads as Custom.
    QCOMPARE(colors.color(11, RoleInputBox), colors.customColor(RoleInputBox));
    QCOMPARE(colors.color(-3, RoleArrow), colors.customColor(RoleArrow));
    // The loop above compares two answers of Colors with each other. These literals tie one role
    // to a fixed value, with one value per desktop mode so that the test passes on a light or a
    // dark desktop.
    QCOMPARE(colors.customColor(RoleInputBox).name(),
             windowsDarkModeOn() ? QString("#333336") : QString("#ffe0ea"));
    QVERIFY(!colors.customColor(15).isValid());
}

void TestColors::storedCustomValues_data()
{
    QTest::addColumn<QString>("stored"); // raw settings text of the input box colour
    QTest::addColumn<bool>("usesDefault");
    QTest::addColumn<QString>("expected");

    // The stored text is three decimal components joined by the character U+001F. For example 10,
    // 20 and 0 read as hexadecimal 0a, 14 and 00, hence "#0a1400".
    const QString sep = QString(QChar(0x1f));
    QTest::newRow("valid") << "10" + sep + "20" + sep + "0" << false << "#0a1400";
    // Each component is clamped to 0 to 255 separately: 300 becomes ff, -5 becomes 00 and 7 stays
    // 07.
    QTest::newRow("components clamped") << "300" + sep + "-5" + sep + "7" << false << "#ff0007";
    QTest::newRow("garbage takes default") << "not a colour" << true << "";
    // A missing component is not filled in; the whole colour falls back to its default.
    QTest::newRow("two parts take default") << "1" + sep + "2" << true << "";
}

void TestColors::storedCustomValues()
{
    QFETCH(QString, stored);
    QFETCH(bool, usesDefault);
    QFETCH(QString, expected);
    ScratchSettings scratch;
    // Writing the raw text under the key bypasses setCustomColor(), which takes a QColor and could
    // not produce malformed text.
    scratch.settings().setCachedValue(Settings::customColorKey(RoleInputBox), stored);
    Colors colors;
    const QColor c = colors.customColor(RoleInputBox);
    // The default depends on the desktop mode at run time, so the table carries just a flag and
    // the colour is worked out here.
    if (usesDefault)
        QCOMPARE(c, Colors::builtInColor(defaultColorScheme(windowsDarkModeOn()), RoleInputBox));
    else
        QCOMPARE(c.name(), expected);
}

void TestColors::gradientAndThickness_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("storedGradient");
    QTest::addColumn<double>("storedThickness");
    QTest::addColumn<int>("gradient");
    QTest::addColumn<double>("thickness");

    // The built-in schemes get stored values (7 and 3.0) that differ from the expected ones, so a
    // Custom setting leaking into them would show.
    QTest::newRow("modern") << 1 << 7 << 3.0 << 0 << 2.0;
    QTest::newRow("blues") << 4 << 7 << 3.0 << 0 << 4.0;
    QTest::newRow("dark") << 7 << 7 << 3.0 << 0 << 4.0;
    QTest::newRow("quartzite") << 8 << 7 << 3.0 << 5 << 2.0;
    QTest::newRow("obsidian") << 9 << 7 << 3.0 << 9 << 4.0;
    QTest::newRow("sapphire") << 10 << 7 << 3.0 << 6 << 4.0;
    // The thickness loses its fraction instead of being rounded: 3.5 gives 3.0, not 4.0.
    QTest::newRow("custom") << 0 << 7 << 3.5 << 7 << 3.0;
    // This row and the next fix the limits: 0 to 10 for the gradient, 1 to 20 for the thickness.
    QTest::newRow("custom clamped high") << 0 << 25 << 99.0 << 10 << 20.0;
    QTest::newRow("custom clamped low") << 0 << -4 << -2.0 << 0 << 1.0;
    QTest::newRow("unknown scheme as custom") << 42 << 3 << 2.5 << 3 << 2.0;
}

void TestColors::gradientAndThickness()
{
    QFETCH(int, scheme);
    QFETCH(int, storedGradient);
    QFETCH(double, storedThickness);
    QFETCH(int, gradient);
    QFETCH(double, thickness);
    ScratchSettings scratch;
    scratch.settings().setCustomGradientEffect(storedGradient);
    scratch.settings().setCustomConnectionThickness(storedThickness);
    Colors colors;
    QCOMPARE(colors.gradientEffect(scheme), gradient);
    QCOMPARE(colors.connectionThickness(scheme), thickness);
}

void TestColors::currentSchemeFromSettings()
{
    ScratchSettings scratch;
    // One Colors object lives through all the scheme changes below, so it must follow the settings
    // and not keep the scheme it started with.
    Colors colors;
    scratch.settings().setColorScheme(SchemeQuartzite);
    QCOMPARE(colors.color(RoleSelection).name(), QString("#f6a102"));
    QCOMPARE(colors.gradientEffect(), 5);
    scratch.settings().setColorScheme(SchemeObsidian);
    QCOMPARE(colors.gradientEffect(), 9);
    QCOMPARE(colors.color(RoleInputBox), colors.color(SchemeDark, RoleInputBox));
    scratch.settings().setColorScheme(SchemeCustom);
    colors.setCustomColor(RoleBackground, QColor(1, 2, 3));
    QCOMPARE(colors.color(RoleBackground), QColor(1, 2, 3));
    // A colour set through the local object must also be visible through applicationColors(), so
    // it cannot be kept in the local object alone.
    QCOMPARE(applicationColors()->color(RoleBackground), QColor(1, 2, 3));
}

QTEST_MAIN(TestColors)
#include "tst_colors.moc"
