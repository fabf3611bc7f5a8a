#pragma once
// The voice-controlled synthesiser effect.

#include "host/TDelphiDirectXPluginBase.h"

namespace quillorn
{

class tQuillorn : public TDelphiDirectXPluginBase
{
public:
    tQuillorn();
    ~tQuillorn() override;

    int32_t TransformInPlace(void* data, int32_t frames) override;

    // The class reference registered for the effect.
    static TDelphiDirectXPluginBase* CreateInstance();
};

} // namespace quillorn
