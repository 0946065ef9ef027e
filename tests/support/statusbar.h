#pragma once
// The main window's status bar of three panels as the page writers and the sheet window use it:
// each panel keeps the last text it was given.
#include "render/page_ui.h"

#include <QString>
#include <map>

namespace testsupport {

class StatusBar : public render::PageUi {
public:
    int statusPanelCount() const override { return 3; }
    void setStatusPanelText(int panel, const QString& text) override { panels[panel] = text; }
    std::map<int, QString> panels;
};

} // namespace testsupport
