#pragma once
// The signing page against the clinic server stand-in: Omar, a doctor, signed in; a patient; forms
// made for the case; helpers that draw on a pad, tick the read box and read the bottom bar.
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/pages/consent/consent_sign_page.h"
#include "ui/pages/patient/patient_fixture.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_pad.h"

class ConsentSignTest : public PatientUiTest {
  protected:
    void SetUp() override {
        PatientUiTest::SetUp();
        ConsentForms::_reset();
    }
    void TearDown() override {
        closeDialogs();
        ConsentForms::_reset();
        PatientUiTest::TearDown();
    }

    static ConsentForm form(bool doctor = true, bool witness = false, bool askProc = true) {
        ConsentForm f;
        f.id = QStringLiteral("c3");
        f.title = QStringLiteral("موافقة على إجراء");
        f.text = QStringLiteral("أوافق أنا [اسم المريض] على [الإجراء] لدى [الطبيب].");
        f.titleEn = QStringLiteral("Consent to a procedure");
        f.textEn = QStringLiteral("I, [Patient name], agree to [Procedure] by [Doctor].");
        f.doctor = doctor;
        f.witness = witness;
        f.askProc = askProc;
        return f;
    }
    ConsentSignPage* openSign(const MedPatient& p, const ConsentForm& f, std::optional<QString> visitId = {},
                              QString doctorUser = {}) {
        auto* page = open(new ConsentSignPage(p, f, std::move(visitId), std::move(doctorUser)));
        // The consent's doctor is resolved after the page opens.
        EXPECT_TRUE(waitFor([page] { return page->doctor().has_value(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // A mouse stroke across the pad's surface, `length` long.
    // A stroke on the shown pad: a pad the page has just replaced is still around until deleted, out
    // of sight and never laid out, and ink drawn there lies outside its small space.
    void draw(const QString& key, double length, int y = 60) {
        SignaturePad* pad = padOf(key);
        ASSERT_TRUE(pad) << key.toStdString();
        QWidget* surface = pad->findChild<QWidget*>(key);
        ASSERT_TRUE(surface) << key.toStdString();
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(40, y));
        QTest::mouseMove(surface, QPoint(40 + int(length / 2), y));
        QTest::mouseMove(surface, QPoint(40 + int(length), y));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(40 + int(length), y));
        QCoreApplication::processEvents();
    }
    // The shown pad whose drawing surface has that key.
    SignaturePad* padOf(const QString& key) {
        QCoreApplication::processEvents();
        for (SignaturePad* pad : nav->top()->findChildren<SignaturePad*>())
            if (pad->options().key == key && pad->isVisible()) return pad;
        return nullptr;
    }
    // Whether the shown pad with that key has ink at `at` of its drawing surface.
    bool inkAt(const QString& key, QPoint at) {
        SignaturePad* pad = padOf(key);
        if (!pad) return false;
        const QImage image = pad->grab().toImage();
        const QRgb px = image.pixel(at * image.devicePixelRatio());
        return qRed(px) < 100 && qGreen(px) < 100 && qBlue(px) < 130;
    }
    QString captionOf(const QString& key) {
        SignaturePad* pad = padOf(key);
        return pad ? pad->caption() : QStringLiteral("<no pad>");
    }
    void tick(const QString& key, bool on = true) {
        auto* box = find<QCheckBox>(key);
        ASSERT_TRUE(box) << key.toStdString();
        box->setChecked(on);
        QCoreApplication::processEvents();
    }
    QString missingLine() {
        auto* t = nav->top()->findChild<KitText*>(QStringLiteral("consentMissing"));
        return t && t->isVisible() ? t->text() : QString();
    }
    bool saveEnabled() {
        auto* b = nav->top()->findChild<Btn*>(QStringLiteral("consentSave"));
        return b && b->tappable();
    }
    bool shown(const QString& key) {
        auto* w = nav->top()->findChild<QWidget*>(key);
        return w && w->isVisible();
    }
    QString shownText() {
        auto* l = nav->top()->findChild<QLabel*>(QStringLiteral("consentText"));
        return l ? l->text() : QString();
    }
    static QString pngUri(QRgb colour = 0xFF14233F) {
        QImage image(120, 40, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }
};
