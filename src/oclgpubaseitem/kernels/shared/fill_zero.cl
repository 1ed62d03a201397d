// Zero fill of `length` elements: item t clears element t; items past the end (the work size
// may be rounded up) clear the last element again. A length of 0 clears nothing.

#define FILL_ZERO(NAME, TYPE)                                                     \
  __kernel void NAME(__global TYPE* buffer, const int length) {                   \
    if (length <= 0) return;                                                      \
    const int i = (int)get_global_id(0);                                          \
    buffer[i >= length ? length - 1 : i] = (TYPE)(0);                             \
  }

