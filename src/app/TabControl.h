#pragma once

#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace app {

// A strip of tabs over one shared content area: choosing a tab changes what the content
// shows, not which page is visible.
class TabControl : public QWidget
{
    Q_OBJECT
public:
    explicit TabControl(const QStringList &tabs, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    QVBoxLayout *contentLayout() const { return m_content; }
    int currentIndex() const;

private:
    QTabBar *m_tabs;
    QVBoxLayout *m_content;
};

} // namespace app
