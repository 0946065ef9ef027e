/*
 * Keeps a property bag as an ordered list of name/text pairs. WriteProperty turns each value to
 * text through textOf and skips values equal to the given default. ReadProperty returns the stored
 * text or the caller's default. toText and fromText carry the list as Name=value lines. Every
 * entry goes through put, so each value becomes one line and a repeated name replaces the earlier
 * entry in place.
 */
#include "ostrel/numbox.h"

#include <QFont>
#include <QLocale>

namespace ostrel {
namespace {

QString textOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QFont: return value.value<QFont>().toString();
    default: return value.toString();
    }
}

} // namespace

void PropertyBag::WriteProperty(const QString& Name, const QVariant& Value, const QVariant& DefaultValue)
{
    // An invalid default means there is none, so Value is written even when it is itself null.
    if (DefaultValue.isValid() && Value == DefaultValue)
        return;
    put(Name, textOf(Value));
}

QVariant PropertyBag::ReadProperty(const QString& Name, const QVariant& DefaultValue) const
{
    for (const auto& [name, text] : entries_)
        if (name == Name)
            return text;
    return DefaultValue;
}

QStringList PropertyBag::names() const
{
    QStringList out;
    for (const auto& entry : entries_)
        out << entry.first;
    return out;
}

void PropertyBag::put(const QString& name, const QString& text)
{
    // One line per entry: a line break inside a value would end it.
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (auto& entry : entries_)
        if (entry.first == name) {
            entry.second = oneLine;
            return;
        }
    entries_.emplace_back(name, oneLine);
}

QString PropertyBag::toText() const
{
    QString out;
    for (const auto& [name, text] : entries_)
        out += name + QLatin1Char('=') + text + QLatin1Char('\n');
    return out;
}

PropertyBag PropertyBag::fromText(const QString& text)
{
    PropertyBag bag;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // eq <= 0 drops both a line with no '=' and a line starting with '='. The value keeps
        // everything after the first '=', so "a=b=c" stores "b=c" under "a".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        if (name.isEmpty())
            continue;
        bag.put(name, line.mid(eq + 1));
    }
    return bag;
}

} // namespace ostrel
