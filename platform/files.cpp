#include "platform/files.h"

#include "platform/error.h"

namespace nivra {

void TemporaryFile::PutInPlaceOf(const std::string& target)
{
    if (!files_.RenameReplacing(path_, target)) throw Error("cannot replace " + target);
    path_.clear();
}

}  // namespace nivra
