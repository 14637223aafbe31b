// Does every text of a window fit the widget that shows it? Each widget's text is measured with its own font,
// the way the widget itself lays the text out, against the room the widget gives it (its contents rectangle
// less the widget's own margins). A caption, value or font that would be clipped, cut at one end or scrolled
// out of sight is named in the result.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

namespace textfit {

inline QString describe(const QWidget* w, const QString& text, QSize need, QSize room) {
    QString name = w->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("%1 \"%2\" needs %3x%4 px, has %5x%6")
        .arg(name, shown)
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// The box a label's text takes: every line (a label breaks lines at line feeds, and a word-wrapping one also
// between words to stay within `width`) as wide as its advance or as far as its ink reaches, whichever is
// more, and the lines' height as the label's painter stacks them.
inline QSize labelTextSize(const QFontMetrics& fm, const QString& text, bool wordWrap, int width) {
    if (wordWrap) {
        const QRect layout = fm.boundingRect(QRect(0, 0, width, 1 << 20),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        int widest = layout.width();
        for (const QString& word :
             text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const QRect ink = fm.tightBoundingRect(word);
            widest = std::max(
                widest, std::max(ink.right() + 1, fm.horizontalAdvance(word)) - std::min(0, ink.left()));
        }
        return {widest, layout.height()};
    }
    const QRect layout = fm.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    int widest = layout.width();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) continue;
        const QRect ink = fm.tightBoundingRect(line);
        widest =
            std::max(widest, std::max(ink.right() + 1, fm.horizontalAdvance(line)) - std::min(0, ink.left()));
    }
    return {widest, layout.height()};
}

// QLabel paints into its contents rectangle less its margin (and its indent on the aligned side).
inline QString labelProblem(const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText || !label->pixmap().isNull()) return {};
    const int m = label->margin();
    QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    if (label->indent() > 0) room.setWidth(room.width() - label->indent());
    const QSize need = labelTextSize(label->fontMetrics(), text, label->wordWrap(), room.width());
    if (need.width() <= room.width() && need.height() <= room.height()) return {};
    return describe(label, text, need, room.size());
}

// QLineEdit keeps the whole text in view only while its natural width and one pixel for the cursor fit the
// line inside the frame, the style's padding, the text margins and two pixels on each side; past that it
// scrolls and cuts the text at one end. Ink may reach into those two pixels (the painter clips at the
// padding), no further.
inline QString lineEditProblem(const QLineEdit* edit) {
    const QString text = edit->text();
    if (text.isEmpty()) return {};
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->rect();
    panel.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = QStyleOptionFrame::None;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, edit)
                               .marginsRemoved(edit->textMargins());
    constexpr int horizontalMargin = 2;
    const QSize room(contents.width() - 2 * horizontalMargin, contents.height());
    const QFontMetrics fm = edit->fontMetrics();
    const int advance = qRound(QFontMetricsF(edit->font()).horizontalAdvance(text));
    const QRect ink = fm.tightBoundingRect(text);
    const int overhang = std::max(0, std::max(-ink.left(), ink.right() + 1 - advance) - horizontalMargin);
    const QSize need(advance + 1 + overhang, std::max(fm.boundingRect(text).height(), fm.height()));
    if (need.width() <= room.width() && need.height() <= room.height()) return {};
    return describe(edit, text, need, room);
}

// A push button's caption (mnemonic marks removed) inside the button's margins and frame.
inline QString pushButtonProblem(const QPushButton* button) {
    const QString text = button->text();
    if (text.isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    const int inset = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                      2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const QSize need = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    const QSize room(button->width() - inset, button->height() - inset);
    if (need.width() <= room.width() && need.height() <= room.height()) return {};
    return describe(button, text, need, room);
}

// Check boxes and option buttons: indicator, spacing and caption as the style sizes them.
inline QString checkableProblem(const QAbstractButton* button) {
    if (button->text().isEmpty()) return {};
    const QSize need = button->sizeHint();
    if (need.width() <= button->width() && need.height() <= button->height()) return {};
    return describe(button, button->text(), need, button->size());
}

// Every text of `root` and of the widgets inside it that are shown (or would be, once `root` is shown).
inline QStringList problems(const QWidget* root) {
    QStringList found;
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>()) widgets.append(w);
    for (const QWidget* w : widgets) {
        if (w != root && !w->isVisibleTo(root)) continue;
        QString problem;
        if (auto* label = qobject_cast<const QLabel*>(w))
            problem = labelProblem(label);
        else if (auto* edit = qobject_cast<const QLineEdit*>(w))
            problem = lineEditProblem(edit);
        else if (auto* push = qobject_cast<const QPushButton*>(w))
            problem = pushButtonProblem(push);
        else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
            problem = checkableProblem(static_cast<const QAbstractButton*>(w));
        if (!problem.isEmpty()) found.append(problem);
    }
    return found;
}

}  // namespace textfit
