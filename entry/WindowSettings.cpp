#include "entry/WindowSettings.h"

#include "data/engine/Errors.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>

namespace woning::entry {

namespace {

[[noreturn]] void wrongType(const std::string& valueName) {
    throw engine::ModuleError("Ongeldig gegevenstype voor '" + valueName + "'");
}

std::optional<std::int32_t> fitsInt32(qlonglong value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t toInteger(const QVariant& value, const std::string& valueName) {
#ifdef Q_OS_WIN
    // The registry keeps the type of a value: only a DWORD is an integer, as the suite writes it.
    if (value.typeId() != QMetaType::Int) wrongType(valueName);
    return value.toInt();
#else
    std::optional<std::int32_t> result;
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong:
        result = fitsInt32(value.toLongLong());
        break;
    case QMetaType::ULongLong:
        if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max()))
            result = static_cast<std::int32_t>(value.toULongLong());
        break;
    case QMetaType::QString: {
        // The configuration file stores every value as text; a text that reads wholly as a
        // decimal integer is what an integer value looks like there.
        bool ok = false;
        const qlonglong number = value.toString().toLongLong(&ok, 10);
        if (ok) result = fitsInt32(number);
        break;
    }
    default:
        break;
    }
    if (!result) wrongType(valueName);
    return *result;
#endif
}

}  // namespace

std::optional<std::int32_t> QtWindowSettings::readInteger(const std::string& keyPath,
                                                          const std::string& valueName) {
    const QStringList parts = QString::fromStdString(keyPath).split(u'\\', Qt::SkipEmptyParts);
#ifdef Q_OS_WIN
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\") + parts.join(u'\\'), QSettings::NativeFormat);
    settings.setFallbacksEnabled(false);
#else
    // "\Software\<organization>\<application>\<group...>" is how QSettings lays out the registry;
    // elsewhere the same names pick the per-user configuration file and the group inside it.
    if (parts.size() < 3 || parts[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, parts[1], parts[2]);
    settings.setFallbacksEnabled(false);
    const QString group = parts.mid(3).join(u'/');
    if (!group.isEmpty()) settings.beginGroup(group);
#endif
    const QString name = QString::fromStdString(valueName);
    if (!settings.contains(name)) return std::nullopt;
    return toInteger(settings.value(name), valueName);
}

std::int32_t registryIntegerRead(WindowSettings& settings, const std::string& keyPath,
                                 const std::string& valueName, std::int32_t fallback) {
    return settings.readInteger(keyPath, valueName).value_or(fallback);
}

}  // namespace woning::entry
