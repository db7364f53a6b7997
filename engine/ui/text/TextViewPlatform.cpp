#include "engine/ui/text/TextViewPlatform.h"

#include <atomic>

namespace keld {

namespace {

std::atomic<TextViewPlatform*> installedTextViewPlatform{nullptr};

}  // namespace

TextViewPlatform& textViewPlatform() {
    static TextViewPlatform* base = new TextViewPlatform();
    TextViewPlatform* installed = installedTextViewPlatform.load();
    return installed ? *installed : *base;
}

TextViewPlatform* setTextViewPlatform(TextViewPlatform* platform) { return installedTextViewPlatform.exchange(platform); }

}  // namespace keld
