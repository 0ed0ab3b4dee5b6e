index_build <- function(x) .Call(C_index_build, x)
index_usable <- function(index, x) .Call(C_index_usable, index, x)
index_max_le_each <- function(index, x, ys) .Call(C_index_max_le_each, index, x, ys)
