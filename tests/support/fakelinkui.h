#pragma once
// The main window as the link's windows see it, for suites without one: a sheet place and an
// inner width to dock beside, an address list, and a record of the toolbar buttons set, of the
// tree resizes, of the texts written into the address list and of the hourglass.
#include "link/link_ui.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace testsupport {

class FakeLinkUi : public plclink::LinkUi {
public:
    FakeLinkUi() { plclink::setLinkUi(this); }
    ~FakeLinkUi() override
    {
        if (&plclink::linkUi() == this)
            plclink::setLinkUi(nullptr);
    }
    FakeLinkUi(const FakeLinkUi&) = delete;
    FakeLinkUi& operator=(const FakeLinkUi&) = delete;

    void resizeProjectTree() override { ++treeResizes; }
    void setMainToolbarButtonEnabled(const QString& key, bool enabled) override { mainButtons[key] = enabled; }
    void setSheetToolbarButtonEnabled(const QString& key, bool enabled) override { sheetButtons[key] = enabled; }
    plclink::TwipsPlace sheetPlace() const override { return sheet; }
    int32_t mainInnerWidth() const override { return innerWidth; }
    QString addressListText() const override { return addressText; }
    void setAddressListText(const QString& text) override
    {
        addressText = text;
        addressWrites.push_back(text);
    }
    void showHourglass(bool on) override { hourglass.push_back(on); }
    void runSendCommand() override
    {
        ++sendCommands;
        if (onSendCommand)
            onSendCommand();
    }

    plclink::TwipsPlace sheet{70, 0, 9000, 7500};
    int32_t innerWidth = 15000;
    std::map<QString, bool> mainButtons;
    std::map<QString, bool> sheetButtons;
    int treeResizes = 0;
    QString addressText = QStringLiteral("1");
    std::vector<QString> addressWrites;
    std::vector<bool> hourglass; // each switch, in order
    int sendCommands = 0;
    std::function<void()> onSendCommand;
};

} // namespace testsupport
