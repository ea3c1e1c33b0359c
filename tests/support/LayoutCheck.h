#pragma once
// A person's look at the texts of a screen: every text shown is whole
// (inside its frame and whatever holds it; a list may scroll a row partly out
// of sight), no two texts run into each other, and no picture lies over a
// text or a text over another control's button. Texts cut with an ellipsis
// count as whole. Works on any widget tree:
// views that draw by the fitting rule say what they show, plain labels and
// buttons are measured as Qt draws them.
// Every text must be drawn with the program's own faces (PlatformFont), not
// with what the machine's font configuration put in their place; each test
// says once in its output which faces drew its texts ("[ faces ] ...").

#include "ImageButton.h"
#include "ImageView.h"
#include "PlatformFont.h"
#include "TextFit.h"
#include "ViewProps.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace layoutcheck {

// Least room between two texts on one line.
inline constexpr int kLeastGap = 6;
// A view fainter than this is not seen (the screens hide views with 0.02).
inline constexpr qreal kFaintest = 0.05;

struct Run {
    const QWidget* view;
    QString text;
    QRect rect; // in the root's coordinates
    QFont font;
};

inline QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Shown to a person: visible in `root` and not faded out on the way.
inline bool shown(const QWidget* w, const QWidget* root) {
    if (w != root && !w->isVisibleTo(root)) return false;
    for (const QWidget* v = w; v; v = v->parentWidget()) {
        if (ViewProps::alpha(v) < kFaintest) return false;
        if (v == root) break;
    }
    return true;
}

inline QRect inRoot(const QWidget* w, const QRect& r, const QWidget* root) {
    return r.translated(w->mapTo(root, QPoint(0, 0)));
}

// Where `w` can be seen: `all` is clipped by every holder, `across` only
// across by lists (a list cuts its rows at top and bottom while it scrolls).
struct Clip {
    QRect all, across;
};

inline Clip clipOf(const QWidget* w, const QWidget* root) {
    Clip c{inRoot(w, w->rect(), root), inRoot(w, w->rect(), root)};
    for (const QWidget* a = w == root ? nullptr : w->parentWidget(); a; a = a->parentWidget()) {
        const QRect r = inRoot(a, a->rect(), root);
        c.all &= r;
        // A list and its viewport cut their rows only across.
        const auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget());
        const bool list = (area && area->viewport() == a) || qobject_cast<const QAbstractScrollArea*>(a);
        if (list)
            c.across &= QRect(r.left(), c.across.top(), r.width(), c.across.height());
        else
            c.across &= r;
        if (a == root) break;
    }
    return c;
}

// The pieces of one drawn line: runs of two or more blanks part a line into
// texts that stand apart (a caption spaced around the numbers laid over it).
inline void addLine(QList<Run>& out, const QWidget* w, const QWidget* root, const QFont& font,
                    const QString& text, const QRect& line) {
    const QFontMetrics fm(font);
    static const QRegularExpression piece(QStringLiteral("\\S+(?:\\s\\S+)*"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = piece.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int x = line.left() + fm.horizontalAdvance(text.left(m.capturedStart()));
        const QRect r(x, line.top(), fm.horizontalAdvance(m.captured()), line.height());
        out << Run{w, m.captured(), inRoot(w, r, root), font};
    }
}

inline QList<Run> runsOf(const QWidget* w, const QWidget* root) {
    QList<Run> out;
    if (const auto* fitted = dynamic_cast<const TextFit::Shown*>(w)) {
        for (const TextFit::Fitted& f : fitted->shownTexts())
            for (const TextFit::Line& l : f.lines) addLine(out, w, root, f.font, l.text, l.rect);
        return out;
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText) return out;
        const int m = label->margin();
        const QRect box = label->contentsRect().adjusted(m, m, -m, -m);
        const QFontMetrics fm(label->font());
        if (label->wordWrap()) {
            const QRect block = fm.boundingRect(box, int(label->alignment()) | Qt::TextWordWrap, text);
            out << Run{w, text, inRoot(w, block, root), label->font()};
            return out;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        const Qt::Alignment a = label->alignment();
        const int block = fm.height() + (int(lines.size()) - 1) * fm.lineSpacing();
        int y = box.top() + (box.height() - block) / 2;
        if (a & Qt::AlignTop) y = box.top();
        else if (a & Qt::AlignBottom) y = box.bottom() + 1 - block;
        for (const QString& line : lines) {
            const int width = fm.horizontalAdvance(line);
            int x = box.left();
            if (a & Qt::AlignRight) x = box.right() + 1 - width;
            else if (a & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
            addLine(out, w, root, label->font(), line, QRect(x, y, width, fm.height()));
            y += fm.lineSpacing();
        }
        return out;
    }
    if (const auto* view = qobject_cast<const QPlainTextEdit*>(w)) {
        // Read-only text as laid out from the top (the screens do not scroll it).
        if (!view->isReadOnly()) return out;
        const QWidget* port = view->viewport();
        const int margin = int(view->document()->documentMargin());
        qreal y = 0;
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
            const QTextLayout* layout = b.layout();
            if (!layout) continue;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QRectF r = line.naturalTextRect();
                const QString text = b.text().mid(line.textStart(), line.textLength());
                addLine(out, port, root, view->font(), text,
                        QRectF(r.x() + margin, y + r.y() + margin, r.width(), r.height()).toRect());
            }
            y += layout->boundingRect().height();
        }
        for (Run& r : out) r.view = w;
        return out;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return out;
        const QFontMetrics fm(button->font());
        const int width = fm.horizontalAdvance(button->text());
        const QRect r(button->width() / 2 - width / 2, button->height() / 2 - fm.height() / 2, width,
                      fm.height());
        addLine(out, w, root, button->font(), button->text(), r);
    }
    return out;
}

// The faces that draw `text` in `font`, as Qt lays it out: a face that lacks
// a character hands it on to the next family, then to the machine's fonts.
inline QStringList facesOf(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(1e6);
    layout.endLayout();
    QStringList out;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (!out.contains(family)) out << family;
    }
    return out;
}

// Says in the test's output (once per test and face) which faces drew its
// texts, and records them with the test's result.
inline void sayFaces(const QStringList& faces) {
    static std::string test;
    static QStringList said;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string now = info ? std::string(info->test_suite_name()) + '.' + info->name() : std::string();
    if (now != test) {
        test = now;
        said.clear();
    }
    bool fresh = false;
    for (const QString& f : faces)
        if (!said.contains(f)) {
            said << f;
            fresh = true;
        }
    if (!fresh) return;
    const std::string line = said.join(QStringLiteral(", ")).toStdString();
    std::cout << "[ faces    ] texts drawn with " << line << std::endl;
    if (info) ::testing::Test::RecordProperty("faces", line);
}

// Whether `b` is drawn after (over) `a`.
inline bool drawnOver(const QWidget* b, const QWidget* a) {
    if (a->isAncestorOf(b)) return true;
    if (b->isAncestorOf(a)) return false;
    QList<const QWidget*> pa, pb;
    for (const QWidget* w = a; w; w = w->parentWidget()) pa.prepend(w);
    for (const QWidget* w = b; w; w = w->parentWidget()) pb.prepend(w);
    int i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == 0 || i >= pa.size() || i >= pb.size()) return false;
    const QObjectList& kids = pa[i - 1]->children();
    return kids.indexOf(const_cast<QWidget*>(pb[i])) > kids.indexOf(const_cast<QWidget*>(pa[i]));
}

inline QString describe(const Run& r) {
    return QStringLiteral("%1 \"%2\"").arg(nameOf(r.view), r.text);
}

// What a person would find wrong with the texts under `root`; the faces that
// drew them go to `faces` as well.
inline QStringList problems(const QWidget* root, QStringList* faces = nullptr) {
    QList<const QWidget*> views{root};
    for (const QWidget* w : root->findChildren<QWidget*>()) views << w;

    QList<Run> seen;
    QList<const ImageView*> pictures;
    QList<const QAbstractButton*> buttons; // buttons a person sees: a face or a title
    QStringList found;
    for (const QWidget* w : views) {
        if (!shown(w, root)) continue;
        const Clip clip = clipOf(w, root);
        if (clip.all.isEmpty()) continue;
        if (const auto* picture = qobject_cast<const ImageView*>(w); picture && picture->hasImage())
            pictures << picture;
        const auto* face = qobject_cast<const ImageButton*>(w);
        if (const auto* b = qobject_cast<const QAbstractButton*>(w);
            b && (!b->text().isEmpty() || (face && !face->backgroundImage().isNull())))
            buttons << b;
        // A button is cut when its holder hides part of it across.
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
            const QRect whole = inRoot(w, w->rect(), root);
            if (clip.across.left() > whole.left() + 1 || clip.across.right() < whole.right() - 1)
                found << QStringLiteral("button %1 \"%2\" is cut across").arg(nameOf(w), b->text());
        }
        for (const Run& r : runsOf(w, root)) {
            if (!r.rect.intersects(clip.all)) continue;
            const int slack = r.rect.height() / 4;
            // Scrolled partly out of its list: not read now.
            if (r.rect.top() < clip.all.top() - slack || r.rect.bottom() > clip.all.bottom() + slack) {
                if (r.rect.top() >= clip.across.top() - slack &&
                    r.rect.bottom() <= clip.across.bottom() + slack)
                    continue;
            }
            const QRect room = clip.all.adjusted(-1, -slack, 1, slack);
            if (!room.contains(r.rect))
                found << QStringLiteral("%1 is cut: it needs (%2, %3, %4 x %5), seen (%6, %7, %8 x %9)")
                             .arg(describe(r))
                             .arg(r.rect.x())
                             .arg(r.rect.y())
                             .arg(r.rect.width())
                             .arg(r.rect.height())
                             .arg(clip.all.x())
                             .arg(clip.all.y())
                             .arg(clip.all.width())
                             .arg(clip.all.height());
            seen << r;
        }
    }
    // Drawn with the program's faces, whatever the machine has.
    const QStringList own = PlatformFont::families();
    QStringList drew;
    for (const Run& r : std::as_const(seen)) {
        const QStringList used = facesOf(r.font, r.text);
        for (const QString& f : used) {
            if (!drew.contains(f)) drew << f;
            if (!own.contains(f))
                found << QStringLiteral("%1 is drawn with %2, not with the program's faces (%3)")
                             .arg(describe(r), f, own.join(QStringLiteral(", ")));
        }
    }
    sayFaces(drew);
    if (faces) *faces = drew;
    // A picture drawn over part of a text spoils it; one over the whole of it
    // hides it (the enlarged dish picture covers the screen).
    QList<Run> runs;
    for (const Run& r : std::as_const(seen)) {
        bool hidden = false;
        for (const ImageView* p : std::as_const(pictures)) {
            if (p->isAncestorOf(r.view) || !drawnOver(p, r.view)) continue;
            const QRect cover = clipOf(p, root).all;
            const QRect hit = r.rect & cover;
            if (cover.contains(r.rect)) hidden = true;
            else if (hit.width() > 2 && hit.height() > 2)
                found << QStringLiteral("picture %1 lies over %2").arg(nameOf(p), describe(r));
        }
        if (hidden) continue;
        runs << r;
        // A text over another control's button, or under it, reads as part of
        // it; a text on a picture of its own (a badge) stands apart.
        bool badge = false;
        for (const QWidget* a = r.view->parentWidget(); a && a != root; a = a->parentWidget())
            if (const auto* p = qobject_cast<const ImageView*>(a); p && p->hasImage()) badge = true;
        for (const QAbstractButton* b : std::as_const(buttons)) {
            if (badge || b == r.view || b->isAncestorOf(r.view)) continue;
            // A highlight drawn exactly over its twin button.
            if (inRoot(b, b->rect(), root) == inRoot(r.view, r.view->rect(), root)) continue;
            const QRect hit = r.rect & clipOf(b, root).all;
            if (hit.width() > 2 && hit.height() > 2)
                found << QStringLiteral("%1 runs into button %2").arg(describe(r), nameOf(b));
        }
    }
    for (int i = 0; i < runs.size(); ++i) {
        for (int j = i + 1; j < runs.size(); ++j) {
            const Run &a = runs[i], &b = runs[j];
            // A view drawn exactly over its twin (a highlight over its button) reads as one.
            if (a.view == b.view || (a.text == b.text && a.rect == b.rect)) continue;
            const int over = qMin(a.rect.bottom(), b.rect.bottom()) - qMax(a.rect.top(), b.rect.top());
            if (over <= qMin(a.rect.height(), b.rect.height()) / 4) continue;
            const int gap = qMax(a.rect.left(), b.rect.left()) - qMin(a.rect.right(), b.rect.right()) - 1;
            if (gap < kLeastGap) found << QStringLiteral("%1 runs into %2").arg(describe(a), describe(b));
        }
    }
    return found;
}

// Fails the test with every problem found in `view`, named by `what`.
inline void expectTidy(const QWidget* view, const QString& what) {
    ASSERT_TRUE(view) << qPrintable(what);
    QStringList faces;
    const QStringList found = problems(view, &faces);
    EXPECT_TRUE(found.isEmpty()) << qPrintable(what) << " (drawn with " << qPrintable(faces.join(QStringLiteral(", ")))
                                 << "):\n  " << qPrintable(found.join(QStringLiteral("\n  ")));
}

} // namespace layoutcheck
