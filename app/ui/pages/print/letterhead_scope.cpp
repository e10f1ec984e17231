/*
 * Swaps the letterhead inside the session's essentials, runs the caller's build, and relies on a
 * scope guard's destructor to swap back, also when the build throws.
 */
#include "ui/pages/print/letterhead_scope.h"

#include "data/local/app_session.h"

namespace print_letterhead {

namespace {

// Puts the kept letterhead back however the build ends.
class LetterheadRestore {
  public:
    explicit LetterheadRestore(MedLetterhead kept) : kept_(std::move(kept)) {}
    ~LetterheadRestore() {
        // Reads the essentials afresh instead of keeping a full copy, so other fields the build
        // may have changed survive.
        MedEssentials med = AppSession::med();
        med.letterhead = kept_;
        AppSession::setMed(std::move(med));
    }
    LetterheadRestore(const LetterheadRestore&) = delete;
    LetterheadRestore& operator=(const LetterheadRestore&) = delete;

  private:
    MedLetterhead kept_;
};

}  // namespace

QString buildWith(const MedLetterhead& letterhead, const std::function<QString()>& build) {
    MedEssentials med = AppSession::med();
    // The guard must copy the old letterhead before the next line overwrites it.
    LetterheadRestore restore(med.letterhead);
    med.letterhead = letterhead;
    AppSession::setMed(std::move(med));
    return build();
}

}  // namespace print_letterhead
