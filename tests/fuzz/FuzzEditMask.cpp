// Any mask with any text: the mask engine applies it or refuses the text with InputMaskError. For
// the masks the module's fields carry, a text the mask produced passes it again unchanged: a
// control shows the stored text through the mask and posts it through the mask once more.
#include "engine/Errors.h"
#include "engine/Formats.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace woning::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string mask = input.ConsumeRandomLengthString(32);
    const std::string text = input.ConsumeRemainingBytesAsString();
    try {
        const EditMask editMask(mask);
        (void)editMask.emptyText();
        (void)editMask.apply(text);
    } catch (const ModuleError&) {
    }
    for (const char* own : {"!90/90/00;1;_", ">C;1;_"}) {
        try {
            const EditMask editMask(own);
            const std::string applied = editMask.apply(text);
            if (editMask.apply(applied) != applied) __builtin_trap();
        } catch (const InputMaskError&) {
        }
    }
    return 0;
}
