#pragma once
// A font taller than the one a machine puts in for a family: what a printout or a window meets on
// a machine whose fonts differ from ours (ghostscript's Nimbus Sans in Arial's place is 1.38 em
// high where Arial is 1.12).
#include "tests/support/skips.h"

#include <QFont>
#include <QString>

namespace testsupport {

// While it lives, `family` is drawn with the face Qt draws it with now, or where that is no
// TrueType or OpenType face with DejaVu Sans or Liberation Sans, given the ascent and the descent
// (em) here: the face's outlines and widths under a family name of its own, put in for `family` by
// substitution. Not `active()` when no such face is there, or when the machine has `family` itself
// (substitution then leaves it alone).
// The family Qt draws font with, without the foundry it adds where several have that family
// ("Nimbus Sans [urw]").
QString drawnFamily(const QFont& font);

class TallerFont {
public:
    TallerFont(const QString& family, bool bold, double ascentEm, double descentEm);
    ~TallerFont();
    TallerFont(const TallerFont&) = delete;
    TallerFont& operator=(const TallerFont&) = delete;

    bool active() const { return active_; }
    // Why it is not active, and whether install-deps should have made it so.
    const QString& why() const { return why_; }
    SkipReason reason() const { return reason_; }

private:
    QString family_;
    int id_ = -1;
    bool active_ = false;
    QString why_;
    SkipReason reason_ = SkipReason::ThisMachine;
};

} // namespace testsupport
