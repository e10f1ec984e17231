#pragma once
// The visit editor against the stand-in with the shipped catalogues (diagnoses, drugs) read afresh
// from the source tree's assets for each test.
#include <QDir>

#include "core/env/app_assets.h"
#include "data/store/med_ref.h"
#include "ui/pages/visit/visit_fixture.h"

class VisitCatalogueUiTest : public VisitUiTest {
  protected:
    void SetUp() override {
        VisitUiTest::SetUp();
        ASSERT_FALSE(qEnvironmentVariable("NUV_SOURCE_DIR").isEmpty()) << "NUV_SOURCE_DIR is not set";
        AppAssets::useDir(QDir(qEnvironmentVariable("NUV_SOURCE_DIR")).filePath("assets"));
        MedRef::_reset();
    }
    void TearDown() override {
        MedRef::_reset();
        AppAssets::useDir({});
        VisitUiTest::TearDown();
    }
};
