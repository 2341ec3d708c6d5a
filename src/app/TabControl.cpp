/*
 * Builds a bar of tabs stacked over one framed content area whose layout callers fill through
 * contentLayout. The tab bar only reports the chosen index and switches no pages.
 */
#include "app/TabControl.h"

#include <QFrame>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

TabControl::TabControl(const QStringList &tabs, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this))
{
    // Tabs keep their natural widths and draw no base line, so the bar sits flush on the frame
    // below it.
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    for (const QString &tab : tabs)
        m_tabs->addTab(tab);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    m_content = new QVBoxLayout(frame);
    m_content->setContentsMargins(2, 2, 2, 2);
    m_content->setSpacing(2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(frame, 1);
}

int TabControl::currentIndex() const
{
    return m_tabs->currentIndex();
}

} // namespace app
