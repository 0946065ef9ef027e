#include "core/model_rules.h"

namespace core {

bool isPanelModel(const QString& plcType)
{
    return plcType == QLatin1String("MT560") || plcType == QLatin1String("MT640");
}

bool usesFastLink(const QString& plcType)
{
    return isPanelModel(plcType) || plcType == QLatin1String("KR310");
}

QString serialSettingsOf(const QString& plcType)
{
    return usesFastLink(plcType) ? QStringLiteral("57600,n,8,1") : QStringLiteral("19200,n,8,1");
}

} // namespace core
