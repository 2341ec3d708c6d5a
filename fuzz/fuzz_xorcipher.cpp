// XorCipher: encoding then decoding gives back any bytes under any key; decoding never fails on
// damaged text; the single-byte code page converts every byte back to itself.
#include "FuzzAssert.h"
#include "db/XorCipher.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string key = input.ConsumeRandomLengthString(80);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray k(key.data(), qsizetype(key.size()));
    const QByteArray text(rest.data(), qsizetype(rest.size()));

    const QByteArray hex = db::XorEncode(text, k);
    FUZZ_ASSERT(hex.size() == 2 * text.size());
    FUZZ_ASSERT(db::XorDecode(hex, k) == text);
    FUZZ_ASSERT(db::XorDecode(db::XorEncode(text, db::kDefaultHash), db::kDefaultHash) == text);

    // Arbitrary text as the stored value: one byte per pair, a last odd digit ignored.
    FUZZ_ASSERT(db::XorDecode(text, k).size() == text.size() / 2);

    FUZZ_ASSERT(db::toSingleByte(db::fromSingleByte(text)) == text);
    return 0;
}
