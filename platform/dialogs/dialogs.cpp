/*
 * Keeps one program-wide Dialogs implementation that every caller reaches through current(), and
 * decodes button codes, line breaks and file filters for any implementation. install() and
 * exchange() both swap a new object into the single slot held by vb::programWide. While the slot
 * is empty, current() answers with a NotInstalled object: each call is reported through
 * vb::reportMissingInterface and answered as if the box were closed.
 */
#include "platform/dialogs/dialogs.h"

#include "platform/vb/programstate.h"

#include <QRegularExpression>

namespace dialogs {

// ---------------------------------------------------------------------------------------------
// The installed implementation

namespace {

// What answers while no program or test has installed dialogs: every box reports the missing
// installation and answers as if closed.
class NotInstalled : public Dialogs {
public:
    int MsgBox(const QString&, int buttonsAndIcon, const QString&) override
    {
        missing("MsgBox");
        return cancelResultOf(buttonsAndIcon);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override
    {
        missing("InputBox");
        return std::nullopt;
    }
    std::optional<QString> ShowOpen(const FileRequest&) override
    {
        missing("ShowOpen");
        return std::nullopt;
    }
    std::optional<QString> ShowSave(const FileRequest&) override
    {
        missing("ShowSave");
        return std::nullopt;
    }
    std::optional<QColor> ShowColor(const QColor&) override
    {
        missing("ShowColor");
        return std::nullopt;
    }
    std::optional<FontChoice> ShowFont(const FontChoice&) override
    {
        missing("ShowFont");
        return std::nullopt;
    }
    bool ShowPrinter(QPrinter&) override
    {
        missing("ShowPrinter");
        return false;
    }
    void Beep() override { missing("Beep"); }

private:
    static void missing(const char* member) { vb::reportMissingInterface("dialogs::Dialogs", member); }
};

struct Installed {
    std::unique_ptr<Dialogs> dialogs;
};

std::unique_ptr<Dialogs>& installed()
{
    return vb::programWide<Installed>(vb::ResetStage::Platform).dialogs;
}

} // namespace

Dialogs& current()
{
    static NotInstalled none;
    auto& slot = installed();
    // The reference stays valid only until the next install or exchange replaces the slot's
    // object.
    return slot ? *slot : static_cast<Dialogs&>(none);
}

std::unique_ptr<Dialogs> exchange(std::unique_ptr<Dialogs> d)
{
    // After the swap the slot holds the new object and d holds the old one. install() drops the
    // returned object, which destroys it.
    std::swap(installed(), d);
    return d;
}

void install(std::unique_ptr<Dialogs> d)
{
    exchange(std::move(d));
}

// ---------------------------------------------------------------------------------------------
// Helpers

int buttonsOf(int buttonsAndIcon)
{
    // The low four bits carry the buttons: vbYesNo | vbQuestion = 36, and 36 & 0x0F = 4. Codes 6
    // to 15 fall back to vbOKOnly.
    const int buttons = buttonsAndIcon & 0x0F;
    return buttons <= vbRetryCancel ? buttons : vbOKOnly;
}

int iconOf(int buttonsAndIcon)
{
    // Bits 4 to 6 carry the icon: 36 & 0x70 = 32 = vbQuestion, while 0x50 or above gives no icon.
    const int icon = buttonsAndIcon & 0x70;
    return icon <= vbInformation ? icon : 0;
}

int cancelResultOf(int buttonsAndIcon)
{
    // An OK-only box has no Cancel, so closing it answers vbOK.
    return buttonsOf(buttonsAndIcon) == vbOKOnly ? vbOK : vbCancel;
}

QString normalizeLineBreaks(const QString& text)
{
    QString out = text;
    // CR LF goes first, so the pair becomes one break, not two.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QStringList qtNameFilters(const QString& windowsFilter)
{
    QStringList filters;
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    // Removes a trailing "(...)" from a description, which is built again below, so "Ladder
    // project (*.lxp)" does not become "Ladder project (*.lxp) (*.lxp)".
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Parts come in description/pattern pairs, and a trailing unpaired part is ignored. For
    // example, "Desc (*.a)|*.a|All files|*.*" gives "Desc (*.a)" and "All files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        description.remove(trailingPatterns);
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // "*.*" means every file there; on Linux names need not have a dot.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                patterns << pattern;
        }
        // A pair with no patterns matches every file, and one with no description is named by its
        // patterns.
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

} // namespace dialogs
