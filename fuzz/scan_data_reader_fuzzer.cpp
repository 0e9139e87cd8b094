// The scan data reader on arbitrary bytes, as a file the user opens or finds in the autosave
// folder hands them to it: the property list is parsed and, when it is a keyed archive, its
// objects are resolved. It ends, never crashes, and a refusal always says why.

#include "FuzzSetup.h"
#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result<QVariant> propertyList = PropertyList::parse(bytes);
    if (!propertyList) {
        if (propertyList.error().message.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (!KeyedArchive::isKeyedArchive(propertyList.value()))
        return 0;
    const Result<QVariant> root = KeyedArchive::rootObject(propertyList.value().toMap());
    if (!root && root.error().message.isEmpty())
        __builtin_trap();
    return 0;
}
