// Does Tab run through a window as its controls stand on screen? The controls that take focus by Tab, in the
// order Tab reaches them, must come row by row from the top, and from left to right within a row (controls
// whose tops lie within `rowSlack` pixels share a row). A frame is read whole before the next: controls in
// different frames are placed by their frames.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace taborder {

inline QString name(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The controls Tab reaches, in its order, starting from the first one after the window itself.
inline QList<QWidget*> chain(QWidget* window) {
    QList<QWidget*> order;
    QWidget* at = window->nextInFocusChain();
    for (int guard = 0; guard < 1000 && at != window && !order.contains(at); ++guard) {
        if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(window) && !at->focusProxy() &&
            window->isAncestorOf(at))
            order << at;
        at = at->nextInFocusChain();
    }
    return order;
}

// The part of the window a control stands in: its ancestor (or itself) that is a frame, or a direct child of
// the window.
inline const QWidget* section(const QWidget* w, const QWidget* window) {
    const QWidget* s = w;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (p->inherits("QGroupBox") || p->inherits("QFrame") || p->parentWidget() == window) s = p;
    return s;
}

// Empty when the order is that of reading the window; else the pair that breaks it.
inline QString problem(QWidget* window, int rowSlack = 8) {
    const QList<QWidget*> order = chain(window);
    for (int i = 1; i < order.size(); ++i) {
        const QWidget* sa = section(order[i - 1], window);
        const QWidget* sb = section(order[i], window);
        const QWidget* ra = sa == sb ? order[i - 1] : sa;
        const QWidget* rb = sa == sb ? order[i] : sb;
        const QPoint a = ra->mapTo(window, QPoint(0, 0));
        const QPoint b = rb->mapTo(window, QPoint(0, 0));
        const bool sameRow = std::abs(a.y() - b.y()) <= rowSlack;
        if (sameRow ? b.x() > a.x() : b.y() > a.y()) continue;
        QStringList names;
        for (const QWidget* w : order) names << name(w);
        return QStringLiteral("%1 comes after %2 (Tab runs %3)")
            .arg(name(order[i]), name(order[i - 1]), names.join(QStringLiteral(" > ")));
    }
    return {};
}

}  // namespace taborder
