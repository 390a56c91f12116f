// Stands in for a real library at link time only; never loaded.
void planted_stub(void) {}
