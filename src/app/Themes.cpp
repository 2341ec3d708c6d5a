/*
 * Keeps a fixed table of colour sets and turns the chosen one into an application palette and a
 * style sheet, applied under the Fusion style. A lookup by name falls back to the table's first
 * entry, so apply always sets some theme. The name it set is kept in a function-local static that
 * current reads; until apply has run, current reports the default. names and contains read the
 * same table, in its order.
 */
#include "app/Themes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <array>

namespace app {

// Names the table's first entry, so find's fallback and what current reports before any apply are
// the same theme.
const QString Themes::kDefaultTheme = QStringLiteral("LondonLiquidSky");

namespace {

// A theme is a handful of colours; the palette and the style sheet are derived from them.
struct ThemeColors
{
    // Compared exactly, case included, with the requested name.
    const char *name;
    QColor window;    // window and dialog background
    QColor base;      // editors and table cells
    QColor text;      // text on window and base
    QColor button;    // buttons, bars and headers
    QColor accent;    // selection, focused frames, the active tab
    QColor accentText;
    QColor border;
};

// A function-local static is built on the first call, so no other static's initialisation order
// can matter.
const std::array<ThemeColors, 6> &themes()
{
    static const std::array<ThemeColors, 6> list{{
        {"LondonLiquidSky", QColor(0xF3, 0xF6, 0xFA), QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x2B, 0x3A),
         QColor(0xDC, 0xE6, 0xF2), QColor(0x3B, 0x7D, 0xC4), QColor(0xFF, 0xFF, 0xFF), QColor(0x9D, 0xB4, 0xCF)},
        {"SevenClassic", QColor(0xF0, 0xF0, 0xF0), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00),
         QColor(0xE1, 0xE1, 0xE1), QColor(0x33, 0x99, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xAD, 0xAD, 0xAD)},
        {"Office2010Blue", QColor(0xCF, 0xDD, 0xEE), QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x39, 0x5B),
         QColor(0xBB, 0xD0, 0xE9), QColor(0xF5, 0xC4, 0x5A), QColor(0x1E, 0x39, 0x5B), QColor(0x8D, 0xA8, 0xCB)},
        {"Office2010Silver", QColor(0xE9, 0xED, 0xF1), QColor(0xFF, 0xFF, 0xFF), QColor(0x3B, 0x3B, 0x3B),
         QColor(0xD8, 0xDD, 0xE3), QColor(0xF5, 0xC4, 0x5A), QColor(0x3B, 0x3B, 0x3B), QColor(0xA5, 0xAC, 0xB5)},
        {"Caramel", QColor(0xEF, 0xE4, 0xD2), QColor(0xFF, 0xFB, 0xF3), QColor(0x4A, 0x33, 0x1E),
         QColor(0xDF, 0xC9, 0xA8), QColor(0xA8, 0x6A, 0x2C), QColor(0xFF, 0xFF, 0xFF), QColor(0xB8, 0x98, 0x6C)},
        {"DarkSide", QColor(0x35, 0x38, 0x3D), QColor(0x25, 0x27, 0x2B), QColor(0xE6, 0xE6, 0xE6),
         QColor(0x45, 0x49, 0x50), QColor(0x4E, 0x8F, 0xD6), QColor(0xFF, 0xFF, 0xFF), QColor(0x60, 0x65, 0x6D)},
    }};
    return list;
}

const ThemeColors &find(const QString &name)
{
    for (const ThemeColors &theme : themes()) {
        if (name == QLatin1String(theme.name))
            return theme;
    }
    // An unknown or empty name gives the first entry.
    return themes().front();
}

QPalette paletteOf(const ThemeColors &t)
{
    QPalette p;
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.base);
    // Alternate rows take the window colour, so they stand apart from base-coloured cells.
    p.setColor(QPalette::AlternateBase, t.window);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::Button, t.button);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::Highlight, t.accent);
    p.setColor(QPalette::HighlightedText, t.accentText);
    p.setColor(QPalette::ToolTipBase, t.base);
    p.setColor(QPalette::ToolTipText, t.text);
    // The border colour at 1/1.3 of its brightness, so hints read darker than frames.
    p.setColor(QPalette::PlaceholderText, t.border.darker(130));
    p.setColor(QPalette::Mid, t.border);
    // Light text, with lightness above 128 as in a dark theme, is darkened by a factor of 1.7 when
    // disabled; dark text is lightened by 4 instead.
    const QColor disabled = t.text.lightness() > 128 ? t.text.darker(170) : t.text.lighter(400);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    // Disabled editors take the window colour, so they look like background rather than input
    // fields.
    p.setColor(QPalette::Disabled, QPalette::Base, t.window);
    return p;
}

QString styleSheetOf(const ThemeColors &t)
{
    // %1 is the button colour, %2 the border, %3 the accent and %4 the accent text. All are given
    // to one multi-argument arg call, so each placeholder is replaced in a single pass.
    return QStringLiteral(
               "QMenuBar, QToolBar, QStatusBar, #dxBarManager1Bar1 { background: %1; }"
               "QToolBar { border: none; spacing: 4px; padding: 2px; }"
               "QStatusBar { border-top: 1px solid %2; }"
               "QStatusBar::item { border: none; }"
               "QHeaderView::section { background: %1; border: none; border-right: 1px solid %2;"
               " border-bottom: 1px solid %2; padding: 2px 4px; }"
               "QTabBar::tab:selected { background: %3; color: %4; }"
               "QGroupBox { border: 1px solid %2; border-radius: 3px; margin-top: 1.2em; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
               "QSplitter::handle { background: %1; }"
               "QSplitter::handle:hover { background: %3; }")
        .arg(t.button.name(), t.border.name(), t.accent.name(), t.accentText.name());
}

// Empty until the first apply.
QString &currentName()
{
    static QString name;
    return name;
}

} // namespace

QStringList Themes::names()
{
    QStringList list;
    for (const ThemeColors &theme : themes())
        list << QLatin1String(theme.name);
    return list;
}

bool Themes::contains(const QString &name)
{
    return names().contains(name);
}

void Themes::apply(const QString &name)
{
    const ThemeColors &theme = find(name);
    // Stored before the application check, so current follows the request even when no
    // QApplication exists. The name stored is the table's, so an unknown request is recorded as
    // the fallback's name.
    currentName() = QLatin1String(theme.name);
    auto *application = qobject_cast<QApplication *>(QApplication::instance());
    if (!application)
        return;
    // The style is replaced only when another one is active, so repeated applies keep the existing
    // Fusion instance. The palette and the sheet are set after the style.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    QApplication::setPalette(paletteOf(theme));
    application->setStyleSheet(styleSheetOf(theme));
    // Each top-level window is asked to repaint, so open windows show the new colours.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->update();
}

QString Themes::current()
{
    return currentName().isEmpty() ? kDefaultTheme : currentName();
}

} // namespace app
