// Placeholder until this area is built.
namespace dv {}
