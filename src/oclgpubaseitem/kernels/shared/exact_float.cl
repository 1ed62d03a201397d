// Every program starts here: each product is rounded before it is summed (no fused
// multiply-add), so every device computes the formulas as written and gives the same bits.
#pragma OPENCL FP_CONTRACT OFF

