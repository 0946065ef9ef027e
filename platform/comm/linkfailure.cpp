#include "platform/comm/linkfailure.h"

#include "platform/vb/programstate.h"

namespace comm {

QString linkFailureText(LinkFailure cause, const LinkFailureTexts& texts, const std::optional<TransferReach>& reach,
                        const QString& speed)
{
    const auto reached = [&](const QString& text) { return reachText(text, *reach, texts.inFlight); };
    if (cause == LinkFailure::LineLost && reach)
        return reachText(texts.transferBrokenOff, *reach, texts.inFlight, texts.brokenOffAtLast);
    switch (cause) {
    case LinkFailure::PortUnavailable: return texts.portUnavailable;
    case LinkFailure::NoAnswer: return texts.noAnswer;
    case LinkFailure::SpeedRefused: {
        QString text = texts.speedRefused;
        if (!speed.isEmpty())
            text += QStringLiteral(" (%1)").arg(speed);
        if (reach)
            text += QStringLiteral("\r\n") + reached(texts.reachAfterRefusal);
        return text;
    }
    case LinkFailure::LineLost: break;
    }
    return reach ? reached(texts.transferBrokenOff) : texts.lineLost;
}

QString reachText(const QString& text, const TransferReach& reach, const QString& inFlight, const QString& atLast)
{
    // Plain digits: the same in every language, and never a separator that reads as a decimal.
    // An incomplete program is a fact only while some of it is known not to have gone out.
    if (reach.inFlight && reach.lastInFlight && !atLast.isEmpty())
        return atLast.arg(QString::number(reach.done), QString::number(reach.total));
    QString shown = text.arg(QString::number(reach.done), QString::number(reach.total));
    if (reach.inFlight && !inFlight.isEmpty())
        shown += QLatin1Char(' ') + inFlight;
    return shown;
}

namespace exchange {
namespace {
struct LastExchange {
    std::optional<ExchangeFailure> failure;
};
LastExchange& last()
{
    return vb::programWide<LastExchange>();
}
} // namespace

void failed(LinkFailure cause, const std::optional<TransferReach>& reach)
{
    last().failure = ExchangeFailure{cause, reach, false};
}

void clear()
{
    last().failure.reset();
}

std::optional<ExchangeFailure> lastFailure()
{
    return last().failure;
}

bool failedBy(LinkFailure cause)
{
    return last().failure && last().failure->cause == cause;
}

void markTold()
{
    if (last().failure)
        last().failure->told = true;
}

} // namespace exchange

namespace commandwrites {
namespace {
struct Record {
    CommandWrites writes;
    int scopes = 0;
};
Record& record()
{
    return vb::programWide<Record>();
}
} // namespace

void ended(const QByteArray& request, int registers, WriteEnd end)
{
    CommandWrites& w = record().writes;
    ++w.sent;
    // A resend of a write left unanswered: the controller holds it now, once.
    const bool resend = !w.lastUnconfirmed.isEmpty() && request == w.lastUnconfirmed;
    switch (end) {
    case WriteEnd::Acknowledged:
        w.acknowledged += registers;
        if (resend) {
            w.unconfirmed -= registers;
            w.lastUnconfirmed.clear();
        }
        break;
    case WriteEnd::Refused:
        if (!resend)
            w.refused += registers;
        break;
    case WriteEnd::Broadcast:
        // Every broadcast is a write of its own, sent again or not: one per speed a detection
        // tries reaches every controller that listens at that speed.
        w.unconfirmed += registers;
        w.broadcast += registers;
        break;
    case WriteEnd::Unanswered:
        if (!resend)
            w.unconfirmed += registers;
        w.lastUnconfirmed = request;
        break;
    }
}

void answered()
{
    ++record().writes.answers;
}

CommandWrites current()
{
    return record().writes;
}

void clear()
{
    record().writes = CommandWrites{};
}
} // namespace commandwrites

CommandScope::CommandScope()
{
    if (commandwrites::record().scopes++ == 0) {
        commandwrites::clear();
        exchange::clear();
    }
}

CommandScope::~CommandScope()
{
    --commandwrites::record().scopes;
}

} // namespace comm
