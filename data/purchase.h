#pragma once

#include <cstdint>
#include <string>

namespace Iap {

// One product of the store catalogue.
struct Purchase {
    std::string key;  // the member name in the catalogue, for example "Gold200"
    std::string sku;  // the store's product id
    std::string type;
    std::string msg;
    std::string price;
    int32_t id = 0;  // position in the catalogue
    int32_t state = -1;
};

}  // namespace Iap
