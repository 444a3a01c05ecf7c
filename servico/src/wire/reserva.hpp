#pragma once
// Large answer texts are written into buffers kept from earlier answers:
// writing into memory already mapped is far cheaper than into fresh pages.
// A few buffers are kept, within a byte bound, for all threads together.
#include <memory>
#include <string>

namespace lavrinox::reserva {

// An empty text, with the capacity of a released buffer when there is one.
std::string tomar();
// Keeps the buffer for reuse when it is large and the bound allows.
void devolver(std::string &&texto);
// The text shared; its buffer goes back to the reserve when the last user lets go.
std::shared_ptr<const std::string> partilhar(std::string texto);

} // namespace lavrinox::reserva
