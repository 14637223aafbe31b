// Files the program writes replace their old version only once every byte of the new one is written: a full
// disk or any other failure leaves the old file as it was and says why.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Writes `data` to a temporary file beside `path` and renames it over `path` when it is complete. Returns the
// empty text on success, otherwise the reason (the temporary file is removed).
QString writeFileAtomically(const QString& path, const QByteArray& data);

}  // namespace velmora
