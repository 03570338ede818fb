#pragma once
// The listings that show what an import changes in the running service before its transaction
// is stored (the store's entries, the nodes, the global variables) are kept as they are while the
// import stores: no other caller is shown a row the import may yet take back. Each is defined
// beside its listing.

#include "api/ApiServices.h"

#include <memory>

namespace tvq {

std::shared_ptr<void> holdStoreListingAsItIs(const ApiServices& services);
std::shared_ptr<void> holdNodeListingAsItIs(const ApiServices& services);
std::shared_ptr<void> holdVariableListingAsItIs(const ApiServices& services);

}  // namespace tvq
