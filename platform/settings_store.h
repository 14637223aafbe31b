// Per-user settings of the program, kept as text under one group named by appName ("Velmora") in an INI file
// (QSettings, user scope). Readers always receive text and convert it themselves.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace velmora {

inline const QString kAppName = QStringLiteral("Velmora");

namespace key {
inline const QString MainLeft = QStringLiteral("MainLeft");
inline const QString MainTop = QStringLiteral("MainTop");
inline const QString AddWater = QStringLiteral("AddWater");
inline const QString AutoSat = QStringLiteral("AutoSat");
inline const QString AdjustFE = QStringLiteral("AdjustFE");
inline const QString TasCox = QStringLiteral("TAS-Cox");
inline const QString TasPlotPlace = QStringLiteral("TasPlotPlace");
inline const QString DataPath = QStringLiteral("DataPath");
inline const QString PrintPreviewSize = QStringLiteral("PrintPreviewSize");
inline const QString FastPrint = QStringLiteral("FastPrint");
inline const QString Update = QStringLiteral("Update");
inline const QString UpdateDate = QStringLiteral("UpdateDate");
// The data-set table: the columns shown (their keys, tab-separated, in the order shown) and its size ("w,h").
inline const QString TableColumns = QStringLiteral("DataSetTableColumns");
inline const QString TableSize = QStringLiteral("DataSetTableSize");
}  // namespace key

class SettingsStore {
public:
    // The user's INI file ($XDG_CONFIG_HOME/Vokra/Velmora.ini).
    SettingsStore();
    // A given INI file (tests).
    explicit SettingsStore(const QString& iniPath);

    // The stored text, or the default when the key is absent.
    QString read(const QString& key, const QString& defaultValue = QString()) const;
    void write(const QString& key, const QString& value);
    // Numbers in plain decimal form, flags as "True"/"False".
    void writeNumber(const QString& key, double value);
    void writeInt(const QString& key, int value);
    void writeFlag(const QString& key, bool value);
    void sync();

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace velmora
