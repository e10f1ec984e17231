/*
 * Keeps one replaceable test; setting an empty function brings back the right-to-left default.
 */
#include "nuv_ui/theme/nuv_ui.h"

namespace {
std::function<bool()>& test() {
    static std::function<bool()> t = [] { return true; };
    return t;
}
}  // namespace

bool NuvUi::isRtl() {
    return test()();
}
void NuvUi::setIsRtl(std::function<bool()> t) {
    test() = t ? std::move(t) : [] { return true; };
}
