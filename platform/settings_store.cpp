#include "settings_store.h"

namespace velmora {

namespace {
QString fullKey(const QString& key) { return kAppName + QLatin1Char('/') + key; }
}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vokra"),
                                            QStringLiteral("Velmora"))) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    const QVariant v = settings_->value(fullKey(key));
    return v.isValid() ? v.toString() : defaultValue;
}

void SettingsStore::write(const QString& key, const QString& value) { settings_->setValue(fullKey(key), value); }

void SettingsStore::writeNumber(const QString& key, double value) {
    write(key, QString::number(value, 'g', 15));
}

void SettingsStore::writeInt(const QString& key, int value) { write(key, QString::number(value)); }

void SettingsStore::writeFlag(const QString& key, bool value) {
    write(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void SettingsStore::sync() { settings_->sync(); }

}  // namespace velmora
