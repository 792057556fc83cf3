#pragma once

// The load status of a list.
enum class FetchingStatus { init, loading, success, error };
