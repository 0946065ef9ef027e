#pragma once
// The tab strip of the data tables: tabs in rows of TabsPerRow, each row TabHeight high, one
// tab selected. Unlike a one-row tab bar it wraps: seven tabs at six per row make two rows.
// The selected tab changes by mouse, by the arrow, Home and End keys and from code; every
// change raises Click with the tab selected before.
#include "platform/forms/placed.h"

#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace sstab {

// The control's error numbers.
enum SSTabError : int32_t {
    ErrInvalidPropertyValue = 380,
};

class SSTab : public forms::Placed<QWidget> {
    Q_OBJECT
public:
    explicit SSTab(QWidget* parent = nullptr);

    // At least one tab; fewer tabs than the selected one select the last.
    int Tabs() const { return int(captions_.size()); }
    void setTabs(int tabs);
    int TabsPerRow() const { return tabsPerRow_; }
    void setTabsPerRow(int tabsPerRow);
    // Rows of tabs the strip has now.
    int Rows() const { return (Tabs() + tabsPerRow_ - 1) / tabsPerRow_; }
    // In twips.
    int32_t TabHeight() const { return tabHeight_; }
    void setTabHeight(int32_t twips);

    // The selected tab; a tab outside the strip raises 380.
    int Tab() const { return tab_; }
    void setTab(int tab);
    // The selected tab's caption, and any tab's.
    QString Caption() const { return captions_[size_t(tab_)]; }
    void setCaption(const QString& caption);
    QString TabCaption(int tab) const;
    // The strip's own Enabled, whatever its window says.
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }

    // The tab under a point of the widget, -1 for none.
    int tabAt(const QPoint& point) const;
    QRect tabRect(int tab) const;

signals:
    void Click(int PreviousTab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void checkTab(int tab) const;
    std::vector<QString> captions_;
    int tabsPerRow_ = 3;
    int32_t tabHeight_ = 300;
    int tab_ = 0;
};

} // namespace sstab
