// The statement translator meets any text: it translates it or refuses it with EngineError, and
// every parameter it reports is upper case, as binding without regard to case relies on.
#include "engine/Errors.h"
#include "engine/LocalSql.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view statement(reinterpret_cast<const char*>(data), size);
    try {
        const woning::engine::TranslatedSql translated = woning::engine::translateLocalSql(statement);
        for (const std::string& name : translated.parameters)
            for (char c : name)
                if (std::islower(static_cast<unsigned char>(c))) __builtin_trap();
    } catch (const woning::engine::EngineError&) {
    }
    return 0;
}
