#include "svg_text.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <mutex>

namespace velmora {

namespace {

// The devices registered now (few at a time: one per figure being written) and their texts.
std::mutex registryMutex;
std::vector<std::pair<const QPaintDevice*, SvgWholeTexts*>> devices;

SvgWholeTexts* registered(const QPaintDevice* device) {
    const std::lock_guard lock(registryMutex);
    for (const auto& [d, t] : devices)
        if (d == device) return t;
    return nullptr;
}

}  // namespace

SvgWholeTexts::SvgWholeTexts(const QPaintDevice* device) {
    const quint64 a = QRandomGenerator::system()->generate64();
    nonce_ = "vlmtxt" + QByteArray::number(a, 16) + 'n';
    const std::lock_guard lock(registryMutex);
    devices.emplace_back(device, this);
}

SvgWholeTexts::~SvgWholeTexts() {
    const std::lock_guard lock(registryMutex);
    std::erase_if(devices, [&](const auto& e) { return e.second == this; });
}

QString SvgWholeTexts::placeholder(const QString& text) {
    texts_.push_back(text);
    return QString::fromLatin1(nonce_ + QByteArray::number(static_cast<qulonglong>(texts_.size() - 1)));
}

QByteArray SvgWholeTexts::apply(const QByteArray& svg) const {
    if (texts_.empty()) return svg;
    QByteArray out;
    out.reserve(svg.size() + svg.size() / 64);
    qsizetype from = 0;
    for (qsizetype at = svg.indexOf(nonce_); at >= 0; at = svg.indexOf(nonce_, at + 1)) {
        // The placeholder is an element's whole content: ">" nonce digits "</text>".
        qsizetype end = at + nonce_.size();
        qulonglong index = 0;
        bool digits = false;
        while (end < svg.size() && svg[end] >= '0' && svg[end] <= '9') {
            index = index * 10 + static_cast<qulonglong>(svg[end] - '0');
            digits = true;
            ++end;
        }
        if (!digits || at == 0 || svg[at - 1] != '>' || index >= texts_.size() ||
            svg.mid(end, 7) != QByteArrayLiteral("</text>"))
            continue;
        out.append(svg.constData() + from, at - from);
        out.append(texts_[index].toHtmlEscaped().toUtf8());
        from = end;
    }
    out.append(svg.constData() + from, svg.size() - from);
    return out;
}

void drawWholeText(QPainter& painter, const QPointF& p, const QString& text) {
    SvgWholeTexts* whole = registered(painter.device());
    painter.drawText(p, whole && !text.isEmpty() ? whole->placeholder(text) : text);
}

}  // namespace velmora
