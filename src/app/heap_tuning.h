#pragma once

// Sets the C library's heap to keep freed memory for reuse, as it would on
// its own after the first large block is freed. Without it, the memory of a
// dropped page of goods issues goes back to the system and the next page
// takes it back one page fault at a time, which costs more than reading the
// page. Called once, first thing in a process.
void keepFreedMemoryForReuse();
