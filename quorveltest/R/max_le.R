max_le <- function(x, y) .Call(C_max_le, x, y)
max_le_each <- function(x, ys) .Call(C_max_le_each, x, ys)
max_le_each_real <- function(x, ys) .Call(C_max_le_each_real, x, ys)
header_version <- function() .Call(C_header_version)
