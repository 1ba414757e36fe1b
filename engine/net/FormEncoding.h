#pragma once
// The "application/x-www-form-urlencoded" body of a form post.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Form fields in the order they are sent; names and values are UTF-8.
using WebForm = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes one name or value: letters, digits and "*-._" stay, a space becomes "+",
// every other byte becomes "%XX" (upper-case hex). "&" and "=" inside a value are so escaped.
std::string FormEscape(std::string_view text);

// "name=value" pairs, each escaped, joined with "&", in the order given.
std::string EncodeForm(const WebForm& fields);

}  // namespace engine
