// The specialty card of the visit editor: values typed under one template survive switching to
// another and back, and the template values are stored with the visit.
#include <QComboBox>
#include <QTest>

#include "nuv_ui/controls/picker.h"
#include "ui/pages/visit/visit_fixture.h"

namespace {

// Picks the entry of a picker as a user's choice would.
void choose(const char* key, int index) {
    auto* picker = nav::appNav()->top()->findChild<Picker*>(key);
    ASSERT_TRUE(picker) << key;
    picker->combo()->setCurrentIndex(index);
    emit picker->combo()->activated(index);
    QCoreApplication::processEvents();
}

}  // namespace

TEST_F(VisitUiTest, SpecialtyValuesSurviveTemplateSwitchesAndAreStored) {
    const MedVisit v =
        storeVisit([](MedVisit& v) { v.TemplateJson = R"({"f": {"presentation": "oblique"}, "extra": 1})"; });
    VisitPage* page = openVisit(v.Id);
    typeInto(page, "tpl-glucose", "١٤٠");
    tapKey("fold-when");
    ASSERT_TRUE(find<Picker>("visitTemplate"));
    choose("visitTemplate", 1);  // dental
    ASSERT_TRUE(waitFor([this] { return find("tpl-gums") != nullptr; }));
    EXPECT_FALSE(nav->top()->findChild<QWidget*>("tpl-glucose"));
    choose("visitTemplate", 3);  // obgyn
    ASSERT_TRUE(waitFor([this] { return find("tpl-presentation") != nullptr; }));
    EXPECT_EQ(find<Picker>("tpl-presentation")->combo()->currentText(), "oblique") << "shown by its code";
    tapKey("fold-vitals");
    tapKey("fold-clinical");
    shots("specialty-obgyn");
    choose("visitTemplate", 0);
    ASSERT_TRUE(waitFor([this] { return find("tpl-glucose") != nullptr; }));
    EXPECT_EQ(find<Field>("tpl-glucose")->text(), "140") << "kept across the switches, as stored";
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    const auto kept = stored(v.Id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Template, "general");
    EXPECT_EQ(kept->TemplateJson.toStdString(),
              R"({"f":{"presentation":"oblique","glucose":"140"},"extra":1})");
}
