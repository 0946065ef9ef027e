#include "platform/comm/linkfailure.h"

#include "platform/vb/programstate.h"

namespace comm {

QString linkFailureText(LinkFailure cause, const LinkFailureTexts& texts, const std::optional<TransferReach>& reach,
                        const QString& speed)
{
    const auto reached = [&](const QString& text) { return reachText(text, *reach, texts.inFlight); };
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

QString reachText(const QString& text, const TransferReach& reach, const QString& inFlight)
{
    // Plain digits: the same in every language, and never a separator that reads as a decimal.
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

} // namespace comm
