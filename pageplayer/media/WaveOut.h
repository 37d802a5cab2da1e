#pragma once
// The wave-out device: filled in with its implementation.
