// Format 1's stored names: the stored-name rule over CP932 bytes.
#include "engine/format1/StoredNameCp932.h"

#include "engine/format/ContainerLayout.h"
#include "engine/format/StoredName.h"

namespace kagiroku {

bool IsSafeStoredName(const std::string& cp932Name) {
    // The stored-name rule, the same on every system.
    return kr_stored_name_status_cp932(reinterpret_cast<const unsigned char*>(cp932Name.data()), cp932Name.size(),
                                       KR1_MAX_NAME) == KR_NAME_OK;
}

}  // namespace kagiroku
