// The suites that draw register the kit's fonts once, before their first test.
#include <gtest/gtest.h>

#include "nuv_ui/theme/app_fonts.h"

namespace {

class KitFonts : public ::testing::Environment {
  public:
    void SetUp() override { AppFonts::registerAll(); }
};

const ::testing::Environment* const kitFonts = ::testing::AddGlobalTestEnvironment(new KitFonts);

}  // namespace
