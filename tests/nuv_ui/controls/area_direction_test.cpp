// A text area writes each text in its own direction: Arabic from the right edge like the rest of an
// Arabic screen, Latin from the left and in its own order there, an empty area where the screen
// reads from; a left-to-right field stays so whatever is typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include "nuv_ui/controls/field.h"
#include "support/utf8.h"
#include "support/visual_order.h"

namespace {

struct AreaLine {
    double left = 0, right = 0;  // the first line's text, against the area's width
    double width = 0;
    Qt::LayoutDirection dir = Qt::LeftToRight;
    QString shown;  // the first line from left to right
};

// Types the text key by key, as a keyboard of the text's script sends it.
void adType(QWidget* editor, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
    }
}

AreaLine adFirstLine(Field& f) {
    QApplication::processEvents();
    QPlainTextEdit* a = f.area();
    const QTextBlock b = a->document()->firstBlock();
    const QTextLine line = b.layout()->lineAt(0);
    AreaLine out;
    out.left = line.naturalTextRect().left();
    out.right = line.naturalTextRect().right();
    out.width = line.width();
    out.dir = a->document()->defaultTextOption().textDirection();
    out.shown = visual_order::leftToRight(b.text(), out.dir, a->font());
    return out;
}

}  // namespace

TEST(AreaDirection, EachTextStandsOnItsOwnSideInEitherScreen) {
    struct Case {
        const char* name;
        Qt::LayoutDirection screen;
        QString typed;
        bool ltrField;
        Qt::LayoutDirection dir;  // of the written paragraph
        QString shown;            // read from the left
    };
    const QString arabic = u8("صداع منذ ٣ أيام.");
    const QString latin = QStringLiteral("Headache for 3 days.");
    const Case cases[] = {
        {"Arabic in an Arabic screen", Qt::RightToLeft, arabic, false, Qt::RightToLeft,
         u8(".مايأ ٣ ذنم عادص")},
        {"Latin in an Arabic screen", Qt::RightToLeft, latin, false, Qt::LeftToRight, latin},
        {"Latin opening an Arabic text", Qt::RightToLeft, QStringLiteral("CT ") + arabic, false,
         Qt::LeftToRight, QString()},
        {"Arabic in an English screen", Qt::LeftToRight, arabic, false, Qt::RightToLeft,
         u8(".مايأ ٣ ذنم عادص")},
        {"Latin in an English screen", Qt::LeftToRight, latin, false, Qt::LeftToRight, latin},
        {"Arabic in a left-to-right field", Qt::RightToLeft, arabic, true, Qt::LeftToRight, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget screen;
        screen.setLayoutDirection(c.screen);
        screen.resize(420, 160);
        FieldOptions o;
        o.keyboard = KeyboardKind::multiline;
        o.maxLines = std::nullopt;
        o.minLines = 2;
        o.ltr = c.ltrField;
        auto* f = new Field({}, o, &screen);
        f->setGeometry(0, 0, 420, 120);
        screen.show();
        adType(f->area(), c.typed);
        EXPECT_EQ(f->text(), c.typed);
        const AreaLine line = adFirstLine(*f);
        EXPECT_EQ(line.dir, c.dir);
        if (c.dir == Qt::RightToLeft) {
            EXPECT_NEAR(line.right, line.width, 1.0) << "from the right edge";
            EXPECT_GT(line.left, line.width / 3);
        } else {
            EXPECT_NEAR(line.left, 0, 1.0) << "from the left edge";
            EXPECT_LT(line.right, line.width * 2 / 3);
        }
        // The Arabic letters join, so they are read here as code points placed one by one.
        if (!c.shown.isEmpty()) EXPECT_EQ(line.shown.toStdString(), c.shown.toStdString());
    }
}

TEST(AreaDirection, AnEmptyAreaFollowsTheScreenAndTurnsWithIt) {
    QWidget screen;
    screen.setLayoutDirection(Qt::RightToLeft);
    FieldOptions o;
    o.keyboard = KeyboardKind::multiline;
    o.maxLines = std::nullopt;
    auto* f = new Field({}, o, &screen);
    QApplication::processEvents();
    const auto side = [f] {
        return f->area()->document()->defaultTextOption().alignment() & (Qt::AlignLeft | Qt::AlignRight);
    };
    EXPECT_EQ(f->area()->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(side(), Qt::AlignRight);
    screen.setLayoutDirection(Qt::LeftToRight);
    QApplication::processEvents();
    EXPECT_EQ(f->area()->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    EXPECT_EQ(side(), Qt::AlignLeft);
    f->setText(u8("ألم"));
    QApplication::processEvents();
    EXPECT_EQ(side(), Qt::AlignRight) << "Arabic text keeps its side in an English screen";
}
