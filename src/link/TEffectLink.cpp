/*
 * Builds the self-reference with shared_ptr's aliasing constructor, so releasing it frees the
 * token, never the effect.
 */
#include "link/TEffectLink.h"

namespace quillorn
{

TEffectLink::TEffectLink() : FSelf(std::make_shared<char>(), this) {}

TEffectLink::~TEffectLink() = default;

} // namespace quillorn
