// A picker asks for the room a plain QComboBox of the same texts asks for, before and after it is
// first shown, and keeps its hints as the combo box keeps them when its list or its font change.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFont>
#include <QStringList>

#include "nuv_ui/controls/picker.h"

namespace {

struct PickerHintsCase {
    const char* name;
    QStringList items;
    QString hint;
};

// The combo box a picker of these texts would be without its kept widths.
QComboBox* pickerHintsPlain(const Picker& like, const PickerHintsCase& c) {
    auto* plain = new QComboBox;
    plain->setFont(like.combo()->font());
    plain->setLayoutDirection(like.combo()->layoutDirection());
    plain->addItems(c.items);
    plain->setPlaceholderText(c.hint);
    plain->setCurrentIndex(like.combo()->currentIndex());
    return plain;
}

void pickerHintsExpectSame(const QComboBox* ours, const QComboBox* plain, const char* name,
                           const char* when) {
    EXPECT_EQ(ours->sizeHint(), plain->sizeHint()) << name << ", " << when;
    EXPECT_EQ(ours->minimumSizeHint(), plain->minimumSizeHint()) << name << ", " << when;
}

}  // namespace

TEST(PickerHints, AskForTheRoomOfAPlainComboBoxOfTheSameTexts) {
    const PickerHintsCase cases[] = {
        {"countries", {"Syria", "Saudi Arabia", "United Arab Emirates", "Kuwait"}, {}},
        {"Arabic", {"سوريا", "المملكة العربية السعودية", "الكويت"}, {}},
        {"with a hint wider than the items", {"A+", "B-"}, "Choose a blood group"},
        {"empty", {}, {}},
        {"empty with a hint", {}, "Region"},
        {"one long text", {"A very long name of a department with a lot of words in it"}, {}},
    };
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const PickerHintsCase& c : cases) {
            Picker picker(
                c.items, c.items.isEmpty() ? -1 : 0, [](int) {}, true, c.hint);
            picker.setLayoutDirection(dir);
            QComboBox* plain = pickerHintsPlain(picker, c);
            pickerHintsExpectSame(picker.combo(), plain, c.name, "before the first show");
            picker.show();
            plain->show();
            pickerHintsExpectSame(picker.combo(), plain, c.name, "shown");
            delete plain;
        }
    }
}

TEST(PickerHints, KeepTheirHintsAsAPlainComboBoxDoesWhenTheListOrTheFontChange) {
    const PickerHintsCase c{"short", {"One", "Two"}, {}};
    Picker picker(c.items, 0, [](int) {});
    QComboBox* plain = pickerHintsPlain(picker, c);
    // Asked before the first show, then shown: the first show measures the list again.
    pickerHintsExpectSame(picker.combo(), plain, c.name, "asked early");
    const QStringList longer{"One", "Two", "A much longer third choice than the others"};
    picker.setState(longer, 0);
    plain->clear();
    plain->addItems(longer);
    picker.show();
    plain->show();
    pickerHintsExpectSame(picker.combo(), plain, c.name, "filled again before the first show");
    // Once shown, a new list leaves the hints as they were.
    const QStringList shorter{"A"};
    picker.setState(shorter, 0);
    plain->clear();
    plain->addItems(shorter);
    pickerHintsExpectSame(picker.combo(), plain, c.name, "filled again once shown");
    // A new font measures the size hint again, not the minimum one.
    QFont bigger = picker.combo()->font();
    bigger.setPixelSize(bigger.pixelSize() > 0 ? bigger.pixelSize() * 2 : 28);
    picker.combo()->setFont(bigger);
    plain->setFont(bigger);
    pickerHintsExpectSame(picker.combo(), plain, c.name, "with a bigger font");
    delete plain;
}
