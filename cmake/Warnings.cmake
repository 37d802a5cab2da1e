# Every target of the project gets the same warning set; warnings are fixed, not silenced.
add_compile_options(-Wall -Wextra)
