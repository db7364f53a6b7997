#pragma once
// The tweet service's seam: posts a short text with an optional image and
// link. The default cannot tweet itself; it opens the social network's web
// tweet page ("tweetPage" of the web service settings, then
// "/intent/tweet?text=", the text, and ": " and the link when one is given)
// through INetworking::openUrl, which escapes and opens it. The image is not
// used there.

#include <string>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class ITwitter : public EventDispatcher {
public:
    ITwitter();
    ~ITwitter() override;

    // The installed instance, or the default one (made before main and never
    // destroyed).
    static ITwitter* getInstance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(ITwitter* twitter);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();

    virtual bool canTweet() { return false; }
    // Opens the web tweet page; false only when no tweet page is set.
    virtual bool tweet(const std::string& text, const std::string& image, const std::string& link);

    // The web tweet page's address before escaping; empty without a page.
    static std::string webTweetUrl(const std::string& text, const std::string& link);
};

}  // namespace keld
