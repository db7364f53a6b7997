#include "engine/resources/font/FontUser.h"

#include "engine/resources/font/FontData.h"

namespace keld {

FontUser::~FontUser() {
    if (fontList_) fontList_->removeUser(this);
}

}  // namespace keld
